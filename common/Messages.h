#pragma once

#include <QString>

// Our own messages (file and settings errors, refused names, desktop entries)
// speak the interface language of the main program, which sets it at start
// and at each switch; English until then.
namespace Messages {

void SetRussian(bool russian);
bool Russian();

// The text in the language in force now.
inline QString Say(const char *english, const char *russian)
{
    return QString::fromUtf8(Russian() ? russian : english);
}

} // namespace Messages

/*
 * Keeps the language choice in one atomic flag, so a reader on any thread sees a whole value.
 */
#include "common/Messages.h"

#include <atomic>

namespace Messages {

namespace {
std::atomic<bool> russianMessages{false};
}

void SetRussian(bool russian)
{
    russianMessages.store(russian);
}

bool Russian()
{
    return russianMessages.load();
}

} // namespace Messages

#pragma once

#include <QString>

// Every translatable text of the main program, by id. The text shown is the
// entry id + the language offset: 0 for English, 200 for Russian, so English
// texts have the ids 2 to 114 and Russian texts 202 to 314.
class TTextTable
{
public:
    static constexpr int English = 0;
    static constexpr int Russian = 200;

    // The raw entry n (English or Russian block); empty for an id with no text.
    static QString Entry(int n);
    // The text of id in the language in force now.
    static QString TextOf(int id);

    // Process-wide: every message looks its text up at the moment it is shown.
    static int LanguageOffset();
    // Also puts Qt's own texts into the language.
    static void SetLanguageOffset(int offset);
    static void ApplyQtTranslations(bool russian);

    // The first-run value of Lang for a system language: "rus" for Russian,
    // "eng" for every other language.
    static QString FirstRunLanguage(int qlocaleLanguage);
};

// Entry id of the design's caption table in the interface language. Our own
// texts (messages, accessible names) go through Messages::Say instead.
QString TextOf(int id);

#pragma once

#include "kvkitgui_export.h"

#include <QPoint>
#include <QTextCursor>

class QAction;
class QMenu;
class QTextEdit;
class SpellChecker;

// The selection of the misspelt word under `pos` in `edit`, as `checker` judges it; a null cursor
// when the word there is right or there is none.
KVKITGUI_EXPORT QTextCursor misspeltWordAt(
    QTextEdit const* edit, SpellChecker const& checker, QPoint const& pos);

// Puts above the menu's first entry the checker's corrections of the word `word` selects, each
// replacing it (or a disabled "Нет вариантов"), then `addToDictionary` and a separator: the
// spelling part of a text's context menu, the same in every program.
KVKITGUI_EXPORT void insertSpellingEntries(
    QMenu* menu, QTextCursor const& word, SpellChecker const& checker, QAction* addToDictionary);

// The text of the entry that adds the word to the user's dictionary.
KVKITGUI_EXPORT QString addToDictionaryText();

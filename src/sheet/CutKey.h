#pragma once

class QKeyEvent;
class QLineEdit;
class QObject;

// Ctrl+X is the menu's Exit, and in every editor it is Cut. A user who selects a price and presses
// it means to cut the price, not to end the program and lose the whole sheet: where the key comes
// to an editable box (a price box, the quantity, the total, a list's text box) that has text
// selected, the box cuts it. Everywhere else, a box with no selection among them, it stays Exit.
namespace CutKey {

// The box whose selected text the key, sent to watched, cuts; null when the key is not Ctrl+X or
// the menu's Exit should run. watched may be a box, a list (whose text box is meant) or a part of a
// list's open list (the list's text box is meant: the open list itself holds nothing to cut).
QLineEdit *boxToCut(QObject *watched, const QKeyEvent *key);

} // namespace CutKey

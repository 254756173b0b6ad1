#pragma once

// What a screen reader is told about our windows and controls, where Qt's own answer misleads:
//   - an editable drop-down list that has a name of its own (setAccessibleName) is read by that
//     name, and its text is its value: on Linux Qt gives the list's text as its name, so that the
//     field's name was never heard;
//   - a one-line text box is read whole: Qt's own answer cut its last character;
//   - a label is read by its own text, even an empty one, never by the frame it sits in;
//   - a window that is a plain widget (the About box, the web window) is a window with its title:
//     a dialog when it is a tool or dialog window, else a frame.
// Call once, after the application object exists and before the first window is built;
// later calls do nothing.
class QAbstractItemView;
class QString;
class QWidget;

namespace Accessibility {

void install();

// An open drop-down list is heard by the entry it stands on. Qt 6.8 names only the list itself
// when the list takes the focus ("list", no name, no value) and tells of its entry only once the
// entry changes; Qt 6.4 tells of the entry at once. Call before the list is first shown.
void announceCurrentEntryOnFocus(QAbstractItemView *view);

// Has a screen reader speak the text at once, without moving the focus: the text is shown in a
// notification of the window, an object a reader presents when it appears (AT-SPI's notification
// role; Orca speaks it on Qt 6.4 and 6.8 alike). It takes no room on the screen.
void announce(QWidget *window, const QString &text);

} // namespace Accessibility

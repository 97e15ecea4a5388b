/*
 * Lists the matching files in a window, then asks for a base name and binds it to the loader. The
 * outcome reaches the caller through fileChosen in the shared state. Screen output depends on a
 * current attribute and write position, which are set before each text is put.
 */
#include "testfile/file_picker.h"

namespace quill {

namespace {

constexpr int kGridColumn = 5;
constexpr int kGridRow = 13;
constexpr int kNamesPerRow = 5;
constexpr int kNamesPerPage = 50;
constexpr int kListedNameWidth = 12;
constexpr int kNameGap = 2;  // cells left untouched after each name
constexpr int kPageBlankWidth = 68;

constexpr int kNameFieldColumn = 38;
constexpr int kPromptRow = 23;
constexpr int kBaseNameLength = 8;
}  // namespace

void FilePicker::PickTestFile() {
  windows_.OpenWindow(kFilePickerWindow);
  screen_.currentAttr = screen_.scheme.attrEmphasis;
  screen_.SetWritePos(5, 11);
  screen_.PutText("Vocabulary files on disk:");
  ListTestFiles();

  screen_.currentAttr = screen_.scheme.attrText;
  screen_.SetWritePos(6, kPromptRow);
  screen_.PutText("Name of file to open or create:");
  screen_.currentAttr = screen_.scheme.attrEmphasis;
  keyboard_.acceptedChars = kFileNameChars;
  EditText answer = keyboard_.EditField(kNameFieldColumn, kPromptRow, kBaseNameLength, EditText(), true);
  CountedString<8> baseName(answer);

  // An empty answer and Esc both count as no choice; the loader is not touched on this path.
  if (baseName.empty() || IsEscResult(answer)) {
    state_.fileChosen = false;
    windows_.CloseWindow(kFilePickerWindow);
    return;
  }
  // Binding only keeps the name, so it cannot fail here; a name that
  // matches no file is reported when the loader opens it.
  loader_.BindTestFile(baseName);
  state_.fileChosen = true;
  windows_.CloseWindow(kFilePickerWindow);
  statusLine_.ShowClock();
}

// With no match it says so and returns, and the caller still asks for a name, since a new file can
// be named too.
void FilePicker::ListTestFiles() {
  if (!directory_.FindFirst("*.TST", search_)) {
    screen_.currentAttr = screen_.scheme.attrEmphasis;
    screen_.SetWritePos(8, 16);
    screen_.PutText("No entries");
    return;
  }
  int count = 0;
  int column = kGridColumn;
  int row = kGridRow;
  do {
    screen_.currentAttr = screen_.scheme.attrText;
    screen_.SetWritePos(column, row);
    // Padding to 12 cells plus the gap of 2 puts names at columns 5, 19, 33, 47 and 61, the last
    // ending at column 72.
    screen_.PutText(PadRight(search_.Name(), kListedNameWidth));
    column += kListedNameWidth + kNameGap;

    ++count;
    // After the fifth name the row becomes 13 + 5 / 5 = 14; a page of 50 fills rows 13 to 22.
    if (count % kNamesPerRow == 0) {
      column = kGridColumn;
      row = kGridRow + count / kNamesPerRow;
    }
    if (count == kNamesPerPage) {
      screen_.currentAttr = screen_.scheme.attrEmphasis;
      screen_.SetWritePos(kGridColumn, kPromptRow);
      screen_.PutText("Press any key to continue");
      keyboard_.ReadCommandKey();
      screen_.currentAttr = screen_.scheme.attrText;
      for (int r = 12; r <= 22; ++r) {
        screen_.SetWritePos(kGridColumn, r);
        for (int i = 0; i < kPageBlankWidth; ++i) screen_.PutCell(' ');
      }
      // The row is worked out from count, so count, column and row start over together.
      count = 0;
      column = kGridColumn;
      row = kGridRow;
    }
  } while (directory_.FindNext(search_));
}

}  // namespace quill

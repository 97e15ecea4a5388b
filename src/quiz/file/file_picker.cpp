/*
 * Shows a window with the names of the test files and reads a typed name from a field in it.
 * PickTestFile opens the window, has ListQuizFiles fill it, then takes the answer and closes the
 * window. The listing is a grid; when a page is full it waits for a key, blanks the grid and
 * starts again at the top.
 */
#include "quiz/file/file_picker.h"

namespace quill {

namespace {

constexpr int kGridColumn = 5;
constexpr int kGridRow = 13;
constexpr int kNamesPerRow = 5;
constexpr int kNamesPerPage = 50;
constexpr int kListedNameWidth = 12;
constexpr int kNameGap = 2;  // cells left untouched after each name
// Five names of 12 cells with four gaps of 2 between them: 60 + 8.
constexpr int kPageBlankWidth = 68;

constexpr int kNameFieldColumn = 38;
constexpr int kPromptRow = 23;
constexpr int kBaseNameLength = 8;
}  // namespace

std::optional<CountedString<8>> FilePicker::PickTestFile() {
  const ColourScheme& s = screen_.scheme();
  windows_.OpenWindow(kFilePickerWindow);
  screen_.PutAt(5, 11, s.attrEmphasis, "Vocabulary files on disk:");
  ListQuizFiles();

  screen_.PutAt(6, kPromptRow, s.attrText, "Name of file to open or create:");
  std::optional<EditText> answer = keyboard_.EditField(kNameFieldColumn, kPromptRow, kBaseNameLength,
                                                       s.attrEmphasis, kFileNameChars, EditText(), true);
  // Closed before the answer is looked at, so leaving without a name closes the window too.
  windows_.CloseWindow(kFilePickerWindow);
  if (!answer || answer->empty()) return std::nullopt;
  statusLine_.ShowClock();
  return CountedString<8>(*answer);
}

void FilePicker::ListQuizFiles() {
  const ColourScheme& s = screen_.scheme();
  if (!directory_.FindFirst("*.TST", search_)) {
    screen_.PutAt(8, 16, s.attrEmphasis, "No entries");
    return;
  }
  int count = 0;
  int column = kGridColumn;
  int row = kGridRow;
  do {
    screen_.PutAt(column, row, s.attrText, PadRight(search_.Name(), kListedNameWidth));
    column += kListedNameWidth + kNameGap;

    ++count;
    if (count % kNamesPerRow == 0) {
      column = kGridColumn;
      // After 5 names the next goes to row 14, after 45 to row 22; rows 13 to 22 hold a page's
      // fifty names, just above the prompt row.
      row = kGridRow + count / kNamesPerRow;
    }
    if (count == kNamesPerPage) {
      screen_.PutAt(kGridColumn, kPromptRow, s.attrEmphasis, "Press any key to continue");
      screen_.SetFocus(kGridColumn, kPromptRow);
      keyboard_.ReadCommandKey();
      for (int r = 12; r <= 22; ++r) screen_.PutRun(kGridColumn, r, s.attrText, ' ', kPageBlankWidth);
      count = 0;
      column = kGridColumn;
      row = kGridRow;
    }
  } while (directory_.FindNext(search_));
}

}  // namespace quill

// The class report in a real browser: headless Chromium loads the page,
// the charts are measured where they are drawn, the console must stay
// quiet, and a screenshot is kept in the build folder for a person to see.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "answers_fixture.h"
#include "support/temp_folder.h"
#include "tool/log_commands.h"
#include "tool/teacher_commands.h"

namespace quill {
namespace {

using testing::AnswersBytes;
using testing::ClassFixture;
using testing::CrcOf;
using testing::TempFolder;

std::string FindChromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return name;
  }
  return {};
}

struct BrowserRun {
  int code;
  std::string out;
  std::string err;
};

// Runs headless Chromium on a page of the folder, with a profile of its
// own there and nothing reaching out to the network.
BrowserRun Browse(const std::string& chromium, const TempFolder& folder, const std::string& arguments) {
  // Its home and caches in the folder too, so nothing is written elsewhere.
  auto quoted = [](const std::string& path) {
    std::string text = "'";
    text += path;
    text += '\'';
    return text;
  };
  const std::string home = quoted(folder.PathOf("home"));
  std::string command = "HOME=";
  command += home;
  command += " XDG_CONFIG_HOME=" + home + " XDG_CACHE_HOME=" + home + " timeout 120 " + chromium;
  command +=
      " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --disable-extensions"
      " --enable-logging=stderr --v=0 --user-data-dir=";
  command += quoted(folder.PathOf("profile"));
  if (geteuid() == 0) command += " --no-sandbox";
  command += " " + arguments + " >" + quoted(folder.PathOf("browser.out")) + " 2>" +
             quoted(folder.PathOf("browser.err"));
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.Read("browser.out"),
          folder.Read("browser.err")};
}

// Loads the report in a frame and, once it is there, measures every chart
// and what is drawn in it. The report itself has no script.
constexpr std::string_view kHarness = R"(<!DOCTYPE html>
<html><body>
<iframe id="report" src="report.html" style="width:1100px;height:4000px"></iframe>
<pre id="result">not loaded</pre>
<script>
document.getElementById('report').addEventListener('load', () => {
  const doc = document.getElementById('report').contentDocument;
  const lines = [];
  for (const svg of doc.querySelectorAll('svg.chart')) {
    const box = svg.getBoundingClientRect();
    const bars = [...svg.querySelectorAll('rect')].filter(r => {
      const b = r.getBBox();
      return b.width > 0 && b.height > 0;
    });
    lines.push('chart ' + svg.classList[1] + ' svg=' + (svg.namespaceURI === 'http://www.w3.org/2000/svg') +
               ' drawn=' + (box.width > 100 && box.height > 50) + ' bars=' + bars.length);
  }
  lines.push('flagged ' + doc.querySelectorAll('rect.flagged').length);
  lines.push('scripts ' + doc.scripts.length);
  lines.push('students ' + (doc.querySelectorAll('table.class tr').length - 1));
  document.getElementById('result').textContent = lines.join('\n');
});
</script>
</body></html>
)";

TEST(ReportInBrowser, LoadsWithoutErrorAndDrawsItsCharts) {
  std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed; the report is not rendered";

  TempFolder folder;
  ClassFixture::WriteTo(folder);
  folder.Write("QUILL.ANS",
               folder.Read("QUILL.ANS") +
                   AnswersBytes("Ann Lee", "ENGLISH", "2026-03-04T12:00:00Z", CrcOf(ClassFixture::Test()),
                                "1421", ClassFixture::kAnswers, RunKind::kPractice) +
                   AnswersBytes("Bo <b>Chan</b>", "ENGLISH", "2026-03-05T12:00:00Z",
                                CrcOf(ClassFixture::Test()), "1431", ClassFixture::kAnswers));
  std::ostringstream out, err;
  std::vector<std::string> folders = {folder.path()};
  ASSERT_EQ(tool::Report(folders, folder.PathOf("report.html"), out, err, false), tool::kExitOk) << err.str();
  const std::string html = folder.Read("report.html");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>Chan"), std::string::npos) << "a name is text, not markup";
  for (std::string_view fetch : {"src=", "href=", "url("})
    EXPECT_EQ(html.find(fetch), std::string::npos) << "nothing is fetched: " << fetch;

  folder.Write("harness.html", kHarness);
  BrowserRun measured =
      Browse(chromium, folder,
             "--allow-file-access-from-files --dump-dom 'file://" + folder.PathOf("harness.html") + "'");
  ASSERT_EQ(measured.code, 0) << measured.err;
  const std::string opening = "<pre id=\"result\">";
  const std::size_t begin = measured.out.find(opening);
  const std::size_t end = measured.out.find("</pre>", begin);
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << measured.out;
  const std::string result = measured.out.substr(begin + opening.size(), end - begin - opening.size());
  EXPECT_EQ(result,
            "chart distribution svg=true drawn=true bars=4\n"
            "chart facility svg=true drawn=true bars=4\n"
            "chart confused svg=true drawn=true bars=4\n"
            "flagged 1\n"
            "scripts 0\n"
            "students 6");

  // The report on its own, as a teacher opens it: a screenshot, and not a
  // word from the console (a refused fetch or a fault would say one).
  std::filesystem::create_directories(QUILL_TEST_ARTEFACTS);
  const std::string screenshot = std::string(QUILL_TEST_ARTEFACTS) + "/class-report.png";
  std::filesystem::remove(screenshot);
  BrowserRun shown = Browse(chromium, folder,
                            "--window-size=1100,2600 --hide-scrollbars --screenshot='" + screenshot +
                                "' 'file://" + folder.PathOf("report.html") + "'");
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_TRUE(std::filesystem::exists(screenshot));
  EXPECT_GT(std::filesystem::file_size(screenshot), 20000u) << "a page with charts, not a blank one";
  EXPECT_EQ(shown.err.find("CONSOLE"), std::string::npos) << shown.err;
  EXPECT_EQ(measured.err.find("CONSOLE"), std::string::npos) << measured.err;
}

}  // namespace
}  // namespace quill

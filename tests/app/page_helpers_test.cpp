#include "app/page_helpers.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "app/korvu_panel_dump.h"
#include "app/page_layout.h"
#include "app/worker/gui_sinks.h"
#include "app/worker/job_channel.h"
#include "gui_fixture.h"

namespace {

class page_helpers_test : public gui_fixture {
 protected:
  wxFrame* window = nullptr;
  wxChoice* choice = nullptr;
  wxTextCtrl* view = nullptr;

  void SetUp() override {
    gui_fixture::SetUp();
    window = new wxFrame(nullptr, wxID_ANY, "helpers");
    choice = new wxChoice(window, wxID_ANY);
    view = new wxTextCtrl(window, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  }
  void TearDown() override {
    window->Destroy();
    pump_until([] { return wxTopLevelWindows.empty(); });
    gui_fixture::TearDown();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const wxString& s : choice->GetStrings()) names.push_back(s.utf8_string());
    return names;
  }
};

TEST_F(page_helpers_test, script_list_sorts_by_character_code_across_patterns) {
  for (const char* name : {"b.ad", "a.ag", "Z.ae", "nrom.af", "notes.txt", ".hidden.ad", "ad"}) write_file(name, "");
  std::filesystem::create_directory(dir / "folder.ad");
  std::filesystem::create_symlink(dir / "gone.nut", dir / "dangling.ad");
  choice->Append("stale entry");

  script_list_fill(choice, {"*.ad", "*.ae", "*.af", "*.ag"}, view);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Z.ae", "a.ag", "b.ad", "nrom.af"}));
  EXPECT_EQ(choice->GetSelection(), 0);
  EXPECT_EQ(view->GetValue(), "");
}

TEST_F(page_helpers_test, script_list_without_a_match_writes_the_warning_line) {
  write_file("board.ad", "");
  choice->Append("stale entry");
  script_list_fill(choice, {"*.ae", "*.ag"}, view);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(view->GetValue(), "warning: *.ae *.ag script not found.\n");
}

TEST_F(page_helpers_test, multiplier_choices_and_their_values) {
  increase_choice_fill(choice);
  EXPECT_EQ(entries(), (std::vector<std::string>{"x1", "x2", "x4"}));
  EXPECT_EQ(choice->GetSelection(), 0);
  const std::pair<int, int32_t> cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 4}, {3, increase_auto}, {4, 1}};
  for (const auto& [selection, increase] : cases) EXPECT_EQ(increase_value(selection), increase) << selection;
}

TEST_F(page_helpers_test, gauge_label_texts) {
  const struct {
    int32_t value, range;
    const char* text;
  } cases[] = {
      {0x8000, 0x40000, "0x008000/0x040000"},
      {0, 1, "skip             "},
      {1, 1, "skip             "},
      {0x1000000, 0x2000000, "0x1000000/0x2000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(gauge_label_text(c.value, c.range), c.text);
  EXPECT_EQ(std::string("skip             ").size(), std::string("0x000000/0x000000").size());
}

TEST_F(page_helpers_test, gauge_sinks_reach_the_controls_through_the_queue) {
  auto* gauge = new wxGauge(window, wxID_ANY, 100);
  wxStaticText* label = gauge_label_make(window);
  auto* bare = new wxGauge(window, wxID_ANY, 100);
  auto channel = std::make_shared<job_channel>();
  const progress_sink with_label = channel->progress(gauge, label);
  const progress_sink without_label = channel->progress(bare, nullptr);

  with_label.set_range(with_label.gauge, 0x2000000);
  with_label.set_value(with_label.gauge, with_label.label, 0xfff000);
  with_label.add(0x1000);  // reaches seven digits
  without_label.set_range(without_label.gauge, 0);
  without_label.add(1);
  ASSERT_TRUE(pump_until([&] { return label->GetLabel() == "0x1000000/0x2000000"; })) << label->GetLabel();
  EXPECT_EQ(gauge->GetRange(), 0x2000000);
  EXPECT_EQ(gauge->GetValue(), 0x1000000);
  EXPECT_GE(label->GetMinSize().x, label->GetTextExtent(label->GetLabel()).x);  // widened
  EXPECT_EQ(bare->GetRange(), 1);
  EXPECT_EQ(bare->GetValue(), 1);

  channel->cancel.store(true);  // a cancelled job moves nothing
  with_label.set_value(with_label.gauge, with_label.label, 5);
  label_print(with_label.label, "%s", "late");
  pump();
  EXPECT_EQ(label->GetLabel(), "0x1000000/0x2000000");
  EXPECT_EQ(gauge->GetValue(), 0x1000000);
}

TEST_F(page_helpers_test, mapper_field_rules) {
  const struct {
    const char* text;
    std::optional<int32_t> mapper;
  } cases[] = {
      {"12", 12},          {"  12", 12},        {"+4", 4},       {"-1", -1},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"12a", std::nullopt}, {"12 ", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt},
      {"-", std::nullopt},  {"0x10", std::nullopt}, {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(mapper_parse(c.text), c.mapper) << '"' << c.text << '"';
}

}  // namespace

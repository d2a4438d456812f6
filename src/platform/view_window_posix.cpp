/*
 * Carries the window's content across the C interface to the GTK module and brings the user's
 * action back. The module is loaded and its display opened on the first call of view(), and the
 * result is kept for the rest of the run. show_view_window turns the wide texts into UTF-8
 * strings, then into flat arrays of pointers, and passes them in one struct. The strings stay on
 * its stack until the module's show returns.
 */
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/module_posix.h"
#include "platform/utf8.h"
#include "platform/view_gtk_module.h"
#include "platform/view_window.h"

namespace platform {
namespace {

const morvalen_view_entry* load_view() {
  if (!desktop_display_named()) return nullptr;
  ensure_user_locale();  // GTK's own words in the desktop's language
  auto entry = reinterpret_cast<morvalen_view_entry_fn>(
      desktop_module_entry(MORVALEN_VIEW_MODULE_FILE, MORVALEN_VIEW_ENTRY, L"the window of the tasks"));
  if (!entry) return nullptr;
  const morvalen_view_entry* view = entry();
  // The module's show may be called only after open() has succeeded, so a module without a usable
  // display counts as none.
  return view->open() ? view : nullptr;
}

const morvalen_view_entry* view() {
  // Initialised once; a null result is kept too, so a failed load is not tried again.
  static const morvalen_view_entry* const loaded = load_view();
  return loaded;
}

// GTK marks the underlined letter with "_" where Windows has "&"; a "_" of the text doubles.
std::string mnemonic(const std::wstring& label) {
  // "Save && &Quit_now" becomes "Save & _Quit__now".
  std::wstring out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == L'&' && i + 1 < label.size() && label[i + 1] != L'&') {
      out += L'_';
    } else if (label[i] == L'&') {
      // Takes the second "&" of a pair along; a single "&" at the end of the label stays as it is.
      out += L'&';
      ++i;
    } else if (label[i] == L'_') {
      out += L"__";
    } else {
      out += label[i];
    }
  }
  return utf8_text(out);
}

}  // namespace

bool view_window_available() { return view() != nullptr; }

ViewAction show_view_window(const ViewContent& c) {
  // Every text converted first, the pointers taken once the storage stays put.
  std::vector<std::string> head, rows, pheads, prows;
  for (const auto& h : c.task_headers) head.push_back(utf8_text(h));
  // Short rows are filled with empty texts and long ones cut, because the module finds a cell by
  // row times column count.
  for (const auto& r : c.tasks)
    for (std::size_t i = 0; i < MORVALEN_VIEW_TASK_COLUMNS; ++i)
      rows.push_back(i < r.size() ? utf8_text(r[i]) : std::string());
  for (const auto& h : c.problem_headers) pheads.push_back(utf8_text(h));
  for (const auto& r : c.problems)
    for (std::size_t i = 0; i < MORVALEN_VIEW_PROBLEM_COLUMNS; ++i)
      prows.push_back(i < r.size() ? utf8_text(r[i]) : std::string());
  auto pointers = [](const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const auto& t : texts) out.push_back(t.c_str());
    return out;
  };
  // Must come before pointers(): resizing may move the strings, and a short string keeps its
  // characters inside the object, so its c_str() would change.
  head.resize(MORVALEN_VIEW_TASK_COLUMNS);
  pheads.resize(MORVALEN_VIEW_PROBLEM_COLUMNS);
  const auto head_p = pointers(head), rows_p = pointers(rows), pheads_p = pointers(pheads),
             prows_p = pointers(prows);
  std::vector<int> due;
  for (bool d : c.due) due.push_back(d ? 1 : 0);
  // The module reads one flag per task row; rows without a flag count as not due.
  due.resize(c.tasks.size());
  const std::string title = utf8_text(c.title), heading = utf8_text(c.heading);
  const std::string ask = mnemonic(c.ask_label), edit = mnemonic(c.edit_label),
                    close = mnemonic(c.close_label);
  const morvalen_view v{title.c_str(),
                        heading.c_str(),
                        head_p.data(),
                        rows_p.data(),
                        due.data(),
                        static_cast<int>(c.tasks.size()),
                        pheads_p.data(),
                        prows_p.data(),
                        static_cast<int>(c.problems.size()),
                        c.ask_label.empty() ? nullptr : ask.c_str(),
                        edit.c_str(),
                        close.c_str()};
  // view() is dereferenced unchecked, so view_window_available() must have answered true.
  switch (view()->show(&v)) {
    case MORVALEN_VIEW_ASK_NOW: return ViewAction::ask_now;
    case MORVALEN_VIEW_EDIT: return ViewAction::edit;
    default: return ViewAction::close;
  }
}

void close_view_window() {
  if (view()) view()->finish();
}

}  // namespace platform

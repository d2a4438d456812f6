// The window of the view on Windows: a plain top-level window with two report list views
// (common controls), a heading and three buttons, driven like a dialog: Tab and Shift+Tab
// move between the controls, the arrows within a list, Alt and a button's underlined letter
// press it, Enter and Escape close. It follows the monitor's DPI (the executable is
// per-monitor aware): fonts, margins and columns are scaled, and scaled again when the
// window moves to a monitor of another DPI.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/view_window.h"

namespace platform {
namespace {

// Close has no number here: it uses IDCANCEL, the command that IsDialogMessageW sends for Escape.
constexpr int kIdAsk = 101;
constexpr int kIdEdit = 102;
constexpr int kIdTasks = 111;
constexpr int kIdProblems = 112;
constexpr wchar_t kClassName[] = L"MorvalenTasksView";

// The child windows go when wnd is destroyed, but the two fonts belong to this struct and are
// deleted separately. window_proc reports through done and action, which the loop in
// show_view_window reads.
struct Window {
  HWND wnd = nullptr, heading = nullptr, tasks_label = nullptr, tasks = nullptr,
       problems_label = nullptr, problems = nullptr, ask = nullptr, edit = nullptr, close = nullptr;
  HFONT font = nullptr, bold = nullptr;
  int dpi = 96;
  bool done = false;
  bool show_problems = false;
  bool show_ask = true;
  ViewAction action = ViewAction::close;
  std::vector<bool> due;
  int heading_lines = 2;
};

// Null when no window is up. window_proc has no other way to the state, so create_window sets this
// before it creates the window.
Window* shown = nullptr;

// Converts a length meant for 96 DPI: 110 becomes 165 at 144 DPI.
int scaled(int pixels) { return MulDiv(pixels, shown ? shown->dpi : 96, 96); }

int dpi_of(HWND wnd) {
  using Fn = UINT(WINAPI*)(HWND);
  // Looked up at run time because older Windows versions do not have GetDpiForWindow; without it,
  // or without a window, the DPI of the screen is used.
  static const auto get_dpi = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi && wnd) {
    const UINT dpi = get_dpi(wnd);
    if (dpi) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// The desktop's message font at the window's DPI, and its bold form for the due rows.
void make_fonts(Window& w) {
  if (w.font) DeleteObject(w.font);
  if (w.bold) DeleteObject(w.bold);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW lf = metrics.lfMessageFont;
  HDC dc = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  // The metrics are for the system DPI, so the height is scaled from there: -12 at 96 becomes -18
  // on a window at 144. The sign is kept; a negative height means character height.
  lf.lfHeight = MulDiv(lf.lfHeight, w.dpi, system_dpi > 0 ? system_dpi : 96);
  w.font = CreateFontIndirectW(&lf);
  lf.lfWeight = FW_BOLD;
  w.bold = CreateFontIndirectW(&lf);
  // The bold font is not sent to any control; custom_draw selects it for single rows.
  for (HWND c : {w.heading, w.tasks_label, w.tasks, w.problems_label, w.problems, w.ask, w.edit, w.close})
    if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), TRUE);
}

int line_height(const Window& w) {
  HDC dc = GetDC(w.wnd);
  HGDIOBJ old = SelectObject(dc, w.font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The old font goes back in before the device context is released, so w.font is not left
  // selected in it.
  SelectObject(dc, old);
  ReleaseDC(w.wnd, dc);
  return tm.tmHeight + tm.tmExternalLeading;
}

// Places the heading from the top and the buttons from the bottom; the task list gets what is left
// between. It reads heading_lines, show_problems, show_ask and the font, so these must be set
// before.
void layout(Window& w) {
  RECT rc;
  GetClientRect(w.wnd, &rc);
  const int margin = scaled(11), gap = scaled(7), bw = scaled(110), bh = scaled(26);
  const int lh = line_height(w);
  const int width = rc.right - 2 * margin;
  int y = margin;
  const int heading_h = lh * w.heading_lines;
  MoveWindow(w.heading, margin, y, width, heading_h, TRUE);
  y += heading_h + gap;
  const int buttons_y = rc.bottom - margin - bh;
  const int problems_h = w.show_problems ? scaled(140) : 0;
  const int label_h = lh + scaled(2);
  MoveWindow(w.tasks_label, margin, y, width, label_h, TRUE);
  y += label_h;
  // With a client height of 500 at 96 DPI and a label height of 17, buttons_y is 463, and the task
  // list ends at 456 without problems or at 292 with them.
  const int tasks_bottom = buttons_y - gap - (w.show_problems ? problems_h + label_h + gap : 0);
  // The list keeps at least scaled(60) in height, however little room is left.
  MoveWindow(w.tasks, margin, y, width, tasks_bottom - y > scaled(60) ? tasks_bottom - y : scaled(60), TRUE);
  if (w.show_problems) {
    y = tasks_bottom + gap;
    MoveWindow(w.problems_label, margin, y, width, label_h, TRUE);
    MoveWindow(w.problems, margin, y + label_h, width, problems_h, TRUE);
  }
  ShowWindow(w.problems_label, w.show_problems ? SW_SHOW : SW_HIDE);
  ShowWindow(w.problems, w.show_problems ? SW_SHOW : SW_HIDE);
  // The buttons are placed from right to left with Ask last, so hiding it leaves no gap between
  // the others.
  int x = rc.right - margin - bw;
  MoveWindow(w.close, x, buttons_y, bw, bh, TRUE);
  x -= bw + gap;
  MoveWindow(w.edit, x, buttons_y, bw, bh, TRUE);
  x -= bw + gap;
  MoveWindow(w.ask, x, buttons_y, bw, bh, TRUE);
  ShowWindow(w.ask, w.show_ask ? SW_SHOW : SW_HIDE);
}

// Only leaves a note; the window stays, and show_view_window ends its loop once the current
// message is handled.
void pick(ViewAction action) {
  if (!shown) return;
  shown->action = action;
  shown->done = true;
}

// The list view first asks about the whole control, and only the answer CDRF_NOTIFYITEMDRAW makes
// it ask again for each row. For a due row the bold font is selected, and CDRF_NEWFONT tells the
// control that the font has changed.
LRESULT custom_draw(const NMLVCUSTOMDRAW* cd) {
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    const auto item = static_cast<std::size_t>(cd->nmcd.dwItemSpec);
    // The index is checked first, as due may hold fewer flags than there are rows.
    if (item < shown->due.size() && shown->due[item]) {
      SelectObject(cd->nmcd.hdc, shown->bold);
      return CDRF_NEWFONT;
    }
  }
  return CDRF_DODEFAULT;
}

LRESULT CALLBACK window_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kIdAsk: pick(ViewAction::ask_now); return 0;
        case kIdEdit: pick(ViewAction::edit); return 0;
        // IsDialogMessageW can report Enter as IDOK although no button has that id, so it closes
        // too.
        case IDOK:
        case IDCANCEL: pick(ViewAction::close); return 0;
      }
      break;
    // Returning 0 here keeps DefWindowProcW from destroying the window, which is left to
    // close_view_window.
    case WM_CLOSE:
      pick(ViewAction::close);
      return 0;
    case WM_SIZE:
      // Messages sent during CreateWindowExW find shown->wnd still null, so no layout is tried
      // before the window is known.
      if (shown && shown->wnd == wnd) layout(*shown);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize.x = scaled(480);
      info->ptMinTrackSize.y = scaled(320);
      return 0;
    }
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of another DPI
      if (!shown) break;
      // The DPI must change first: make_fonts uses it, and so does the layout that follows when
      // SetWindowPos changes the size.
      shown->dpi = HIWORD(wp);
      make_fonts(*shown);
      // The system suggests this rectangle for the new DPI.
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(wnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (shown && hdr->idFrom == kIdTasks && hdr->code == NM_CUSTOMDRAW)
        return custom_draw(reinterpret_cast<const NMLVCUSTOMDRAW*>(lp));
      break;
    }
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

// The size of 10 by 10 only fills the arguments; layout gives the real place. For a child window
// the menu argument carries the control's id.
HWND child(const wchar_t* cls, const wchar_t* text, DWORD style, int id, HWND parent) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

HWND list_view(int id, HWND parent) {
  HWND lv = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                LVS_SHOWSELALWAYS,
                            0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
  // A mask of 0 means that the given styles replace all extended styles.
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  return lv;
}

Window* create_window() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.lpszClassName = kClassName;
  // The result is not checked: when the window is created again after close_view_window, the class
  // is already registered and is simply used again.
  RegisterClassExW(&wc);
  auto* w = new Window;
  shown = w;
  // A first value, so that scaled() can size the window before it exists; the window's own DPI
  // replaces it below.
  w->dpi = dpi_of(nullptr);
  w->wnd = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"", WS_OVERLAPPEDWINDOW,
                           CW_USEDEFAULT, CW_USEDEFAULT, scaled(900), scaled(560), nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  w->dpi = dpi_of(w->wnd);
  if (w->dpi != 96)
    SetWindowPos(w->wnd, nullptr, 0, 0, scaled(900), scaled(560), SWP_NOMOVE | SWP_NOZORDER);
  // SS_NOPREFIX shows an "&" in the heading as it is, instead of underlining the next letter.
  w->heading = child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, w->wnd);
  // The order of creation is the Tab order, and a label's underlined letter moves the focus to the
  // control after it. Each label must therefore be created just before its list.
  w->tasks_label = child(L"STATIC", L"&Tasks:", SS_LEFT, 0, w->wnd);
  w->tasks = list_view(kIdTasks, w->wnd);
  w->problems_label = child(L"STATIC", L"&Problems:", SS_LEFT, 0, w->wnd);
  w->problems = list_view(kIdProblems, w->wnd);
  w->ask = child(L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, kIdAsk, w->wnd);
  w->edit = child(L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, kIdEdit, w->wnd);
  w->close = child(L"BUTTON", L"", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, w->wnd);
  make_fonts(*w);
  return w;
}

void set_columns(HWND lv, const std::vector<std::wstring>& headers) {
  // Deletes the first column until the message fails, which happens when none is left.
  while (SendMessageW(lv, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (std::size_t i = 0; i < headers.size(); ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = const_cast<wchar_t*>(headers[i].c_str());
    // A provisional width; set_rows measures the columns once the cells are in.
    col.cx = scaled(100);
    col.iSubItem = static_cast<int>(i);
    SendMessageW(lv, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
  }
}

// Needs the columns from set_columns. Redrawing is off while the rows change, to avoid flicker and
// repeated painting.
void set_rows(HWND lv, const std::vector<std::vector<std::wstring>>& rows, std::size_t columns) {
  SendMessageW(lv, WM_SETREDRAW, FALSE, 0);
  SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.iSubItem = static_cast<int>(c);
      // A copy, because pszText takes a pointer to non-const text; a cell missing from a short row
      // becomes empty.
      std::wstring text = c < rows[r].size() ? rows[r][c] : std::wstring();
      item.pszText = text.data();
      // Column 0 creates the row, and the other columns can only be set on a row that exists.
      SendMessageW(lv, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  // Each column as wide as its widest cell or its header, whichever is wider.
  for (std::size_t c = 0; c < columns; ++c) {
    // Both widths are measured by setting them and reading them back: cells of 80 and a header of
    // 95 give 95 + 12 = 107 at 96 DPI.
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, c, LVSCW_AUTOSIZE);
    const LRESULT cells = SendMessageW(lv, LVM_GETCOLUMNWIDTH, c, 0);
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, c, LVSCW_AUTOSIZE_USEHEADER);
    const LRESULT header = SendMessageW(lv, LVM_GETCOLUMNWIDTH, c, 0);
    // A little room beyond the text: a header measured tight may still end in "...".
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, c, (cells > header ? cells : header) + scaled(12));
  }
  // Selects the first row, so that the arrow keys have a place to start from.
  if (!rows.empty()) {
    LVITEMW focus{};
    focus.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    focus.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
  }
  SendMessageW(lv, WM_SETREDRAW, TRUE, 0);
  // Changes made while redrawing was off were not painted, so the whole list is marked for
  // painting.
  InvalidateRect(lv, nullptr, TRUE);
}

// "a\nb" becomes "a\r\nb". The input must have bare "\n", since an existing "\r" would be doubled.
std::wstring crlf(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

}  // namespace

bool view_window_available() { return true; }

ViewAction show_view_window(const ViewContent& c) {
  const bool first = shown == nullptr;
  Window& w = first ? *create_window() : *shown;
  SetWindowTextW(w.wnd, c.title.c_str());
  SetWindowTextW(w.heading, crlf(c.heading).c_str());
  // One line, one more for each "\n", and a spare: "a\nb" gives 3.
  w.heading_lines = 1;
  for (wchar_t ch : c.heading) w.heading_lines += ch == L'\n';
  ++w.heading_lines;  // room for a line that wraps
  set_columns(w.tasks, c.task_headers);
  set_columns(w.problems, c.problem_headers);
  // The flags are replaced before the rows, because custom_draw looks them up by row number.
  w.due = c.due;
  set_rows(w.tasks, c.tasks, c.task_headers.size());
  set_rows(w.problems, c.problems, c.problem_headers.size());
  w.show_problems = !c.problems.empty();
  w.show_ask = !c.ask_label.empty();
  SetWindowTextW(w.ask, c.ask_label.c_str());
  SetWindowTextW(w.edit, c.edit_label.c_str());
  SetWindowTextW(w.close, c.close_label.c_str());
  layout(w);
  // The previous show left the window disabled, and a disabled window cannot take the focus.
  EnableWindow(w.wnd, TRUE);
  if (first) {
    ShowWindow(w.wnd, SW_SHOWNORMAL);
    SetFocus(c.tasks.empty() ? w.close : w.tasks);
  }
  SetForegroundWindow(w.wnd);
  w.done = false;
  MSG msg;
  while (!w.done) {
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop as Close.
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      pick(ViewAction::close);
      break;
    }
    // Handles Tab, the arrows, underlined letters, Enter and Escape. A message it has handled must
    // not be dispatched a second time.
    if (!IsDialogMessageW(w.wnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Until the next show the window only shows: the action runs meanwhile.
  EnableWindow(w.wnd, FALSE);
  return w.action;
}

// The window goes first, while shown and the fonts still exist, because window_proc is called
// during DestroyWindow and reads shown. Setting shown to null makes a second call harmless and the
// next show build a new window.
void close_view_window() {
  if (!shown) return;
  DestroyWindow(shown->wnd);
  if (shown->font) DeleteObject(shown->font);
  if (shown->bold) DeleteObject(shown->bold);
  delete shown;
  shown = nullptr;
}

}  // namespace platform

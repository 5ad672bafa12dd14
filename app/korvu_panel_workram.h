// The work-RAM page. Placeholder until the page is built: it has the
// constructor the main window calls.
#pragma once

#include <wx/fileconf.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cstdint>

struct reader_ops;

class korvu_panel_workram : public wxPanel {
 public:
  korvu_panel_workram(wxWindow* parent, const reader_ops* reader_table, int32_t* job_status, wxFileConfig* config,
                      wxTextCtrl* log_view);
};

// The flash programming page. Placeholder until the page is built: it has
// the constructor the main window calls and the two device choices whose
// selections the main window saves.
#pragma once

#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cstdint>

struct reader_ops;

class korvu_panel_program : public wxPanel {
 public:
  korvu_panel_program(wxWindow* parent, const reader_ops* reader_table, int32_t* job_status, wxFileConfig* config,
                      wxTextCtrl* log_view);

  wxChoice* cpu_device_choice;
  wxChoice* ppu_device_choice;
};

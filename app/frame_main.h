// Layout of the main window: the notebook of pages above the shared log view.
#pragma once

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

class frame_main : public wxFrame {
 public:
  frame_main(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "korvu wx mod",
             const wxPoint& pos = wxPoint(32, 32), const wxSize& size = wxSize(340, 460),
             long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);

  wxNotebook* notebook;
  wxPanel* panel;
  wxTextCtrl* text;  // the log view
};

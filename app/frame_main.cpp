#include "app/frame_main.h"

#include <wx/sizer.h>

frame_main::frame_main(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, "frame") {
  SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));

  auto* window = new wxBoxSizer(wxVERTICAL);
  notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  window->Add(notebook, 0, wxEXPAND | wxALL, 0);

  panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  auto* log = new wxBoxSizer(wxVERTICAL);
  text = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                        wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
  text->SetFont(GetFont());
  log->Add(text, 1, wxEXPAND | wxALL, 5);
  panel->SetSizer(log);
  panel->Layout();
  log->Fit(panel);
  window->Add(panel, 1, wxEXPAND | wxALL, 0);

  SetSizer(window);
  Layout();
}

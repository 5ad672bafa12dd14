// Layout of the flash programming page.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statline.h>
#include <wx/stattext.h>

class panel_program : public wxPanel {
 public:
  panel_program(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

 protected:
  virtual void on_program(wxCommandEvent& event) { event.Skip(); }

 public:  // the controls, in creation order; tests drive them
  wxStaticText* script_label;
  wxChoice* script_choice;
  wxStaticText* image_label;
  wxFilePickerCtrl* image_picker;
  wxStaticLine* line1;
  wxStaticText* cpu_title;
  wxGauge* cpu_gauge;
  wxChoice* cpu_device_choice;
  wxChoice* cpu_transfer_choice;
  wxStaticText* cpu_label;
  wxStaticLine* line2;
  wxStaticText* ppu_title;
  wxGauge* ppu_gauge;
  wxChoice* ppu_device_choice;
  wxChoice* ppu_transfer_choice;
  wxStaticText* ppu_label;
  wxStaticLine* line3;
  wxCheckBox* compare_box;
  wxButton* program_button;
};

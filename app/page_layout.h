// Pieces of layout the job pages share.
#pragma once

#include <wx/sizer.h>

class wxGauge;
class wxStaticText;
class wxWindow;

// At least width pixels wide, never narrower than the control's own text needs.
void min_width(wxWindow* control, int width);
// A title of minimum width 80 beside a gauge of height 12 that takes the rest of the row.
wxSizer* gauge_row(wxWindow* title, wxGauge* gauge);
// The fixed-pitch text beside a gauge: "0x000000/0x000000".
wxStaticText* gauge_label_make(wxWindow* parent);
// A two-column grid whose second column grows: label, control per row.
wxFlexGridSizer* form_grid();
void form_row(wxFlexGridSizer* grid, wxWindow* label, wxWindow* control);

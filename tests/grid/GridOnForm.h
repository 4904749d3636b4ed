// The desktop checks' form: at (40, 40), a grid at (10, 10) in it whose one level shows a new
// view of class V. The form is the application's (freed by the check or with it).
#pragma once

#include "grid/cxGrid.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace gridtest {

template <class V>
struct TGridOnForm {
  korvan::TForm* form;
  korvan::TcxGrid* grid;
  V* view;
};

template <class V>
TGridOnForm<V> GridOnForm(const korvan::String& caption, korvan::Integer formWidth, korvan::Integer formHeight,
                          korvan::Integer gridWidth, korvan::Integer gridHeight) {
  auto* form = new korvan::TForm(korvan::Application);
  form->SetCaption(caption);
  form->SetBounds(40, 40, formWidth, formHeight);
  auto* grid = new korvan::TcxGrid(form);
  grid->SetBounds(10, 10, gridWidth, gridHeight);
  grid->SetParent(form);
  auto* view = static_cast<V*>(grid->CreateView(V::StaticClass()));
  grid->Levels()->Add()->SetGridView(view);
  return {form, grid, view};
}

}  // namespace gridtest

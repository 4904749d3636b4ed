// What each consumer of the package check shares: the start and end of the components around
// one check, with the SDL2 backend (SDL_VIDEODRIVER=dummy needs no display) or the headless
// one, and the exit code of the check (0 when it held, 1 with a message when not).
#pragma once

#include <cstdio>
#include <exception>

#include "backend/Headless.h"
#include "backend/Sdl.h"
#include "korvan/Korvan.h"
#include "rtl/Finally.h"
#include "vcl/Forms.h"

// Each part's check is a program of its own where its file is built alone (README's pkg-config
// line: one file, one program). The CMake build links the parts into one program, `Parts`, run
// once for each part by name (Parts.cpp): every program that starts the components takes the
// same members of the archive (the start names every unit's), so one sanitized link with GNU ld
// serves them all.
#ifdef KORVAN_CONSUMER_PARTS
#define CONSUMER_MAIN(part) int part##Main()
#else
#define CONSUMER_MAIN(part) int main()
#endif

namespace consumer {

// Runs `check` between InitializeKorvan() and FinalizeKorvan() on the backend B.
template <class Backend, class Check>
int Run(const char* name, Check check) {
  try {
    Backend backend;
    korvan::SetBackend(&backend);
    korvan::InitializeKorvan();
    korvan::Finally end{[] {
      korvan::FinalizeKorvan();
      korvan::SetBackend(nullptr);
    }};
    if (check()) return 0;
    std::fprintf(stderr, "%s: the check failed\n", name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
  }
  return 1;
}

// A form of the application, shown, its messages handled (layout and paint).
inline korvan::TForm* ShownForm(int width, int height) {
  auto* form = new korvan::TForm(korvan::Application);
  form->SetBounds(40, 40, width, height);
  return form;
}
inline void Show(korvan::TForm* form) {
  form->Show();
  korvan::Application->ProcessMessages();
}

}  // namespace consumer

// The components' start and end for a program of its own: one call starts every unit of the
// platform and the component libraries, one ends them.
//
//   korvan::TSdlBackend backend;          // or THeadlessBackend (backend/Headless.h)
//   korvan::SetBackend(&backend);
//   korvan::InitializeKorvan();
//   ... make forms and controls, korvan::Application->Run() ...
//   korvan::FinalizeKorvan();
//   korvan::SetBackend(nullptr);
//
// Every name of the package is in namespace korvan; `using namespace korvan;` in a program's own
// unit saves the prefix.
#pragma once

namespace korvan {

// Starts every unit once, each after the units it uses: class registration for form text, the
// look-and-feel painters, the editor kinds, the grid's views, the pivot grid, the export
// writers, the application and screen objects. Later calls do nothing.
void InitializeKorvan();

// Frees the application's forms (and whatever else the application owns), then runs the end
// of every started unit, newest first.
void FinalizeKorvan();

}  // namespace korvan

// The consumers linked as one program: `Parts <part>` runs that part's check, with its exit code.
#include <cstdio>
#include <cstring>

int GridViewsMain();
int PivotGridMain();
int ExportMain();
int DockingMain();
int EditorsMain();

int main(int argc, char** argv) {
  struct Part {
    const char* name;
    int (*run)();
  };
  static const Part parts[] = {{"GridViews", GridViewsMain},
                               {"PivotGrid", PivotGridMain},
                               {"Export", ExportMain},
                               {"Docking", DockingMain},
                               {"Editors", EditorsMain}};
  if (argc == 2)
    for (const Part& part : parts)
      if (std::strcmp(argv[1], part.name) == 0) return part.run();
  std::fprintf(stderr, "usage: Parts GridViews|PivotGrid|Export|Docking|Editors\n");
  return 2;
}

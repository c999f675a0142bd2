#pragma once

#include <cstdint>

#include "app/main_window.h"
#include "base/object.h"

// The startup object: the one object of the program, whose only member is
// the main window. Threads that must reach the main window go through
// g_ProgramObject.
//
// Rules:
// - Constructing the object stores it in g_ProgramObject; deleting it
//   clears the pointer.
// - Start sets the title and the help text, loads the settings file (the
//   title must be set first: it names the older file the load takes over)
//   and creates the main window; it returns 1 to run the program.
class rg_QiDongLei : public CObjectOf<rg_QiDongLei> {
 public:
  static constexpr const char* kClassName = "rg_Corvane_GongNengChuangKou::rg_QiDongLei";
  static constexpr auto Fields() { return std::make_tuple(); }

  // Stores itself in g_ProgramObject.
  rg_QiDongLei();
  ~rg_QiDongLei() override;
  // The factory of the start-up: ends the process (-1) without memory.
  static rg_QiDongLei* Make();
  rg_QiDongLei(const rg_QiDongLei&) = delete;
  rg_QiDongLei& operator=(const rg_QiDongLei&) = delete;

  int32_t Start();

  rg_ZhuChuangKouLei mainWindow;
};

extern rg_QiDongLei* g_ProgramObject;

// The program's title: names the older settings file and the autostart
// entry.
inline constexpr const char16_t* kProgramTitle = u"Corvane·Lumitra";

// The Windows functions the program once bound at start: nothing to bind
// here, so both succeed.
bool BindDeclaredDlls();
void FreeDeclaredDlls();

// The start-up's seeding of the process-wide random source, from the tick
// count, before any other thread runs.
void SeedRandomAtStartup();

// Runs the program once the application object exists: makes the startup
// object, calls Start (an exception shows "运行时异常" and gives -1), runs the
// event loop when Start gave 1 and the main window exists (else 1, with a
// line on standard error), then deletes the startup object. The exit code.
// With LUMITRA_SCREENSHOT naming a PNG file, the settled window is written
// there instead of running the loop.
int RunProgram();

#pragma once
// How the desktop knows the window program: its version, its desktop entry and its icon.
//
//   TApplication App(argc, argv, Locale);
//   SetDesktopIdentity();    // version 1.0.0.0, entry io.github.lorvanta.Lorvanta.desktop
//   MainForm.show();
//   SetApplicationIcon();

namespace lorvanta {

// Sets the application's version and ties its windows to the desktop entry named by the
// application id (Wayland's app id, given when a window is first shown, so this comes
// before). Needs the application object.
void SetDesktopIdentity();

// Gives every window, message boxes included, the application icon: the icon theme's
// icon of the application id where the theme has one (an installed program), else the
// one built into the executable, so that a copied or unpacked program shows it too.
// Called once the main window is shown: the theme lookup parses the theme's index and
// the icon is decoded at every size, as much work as a third of the start-up; after the
// show the window is mapped without waiting for it and takes the icon a moment later.
void SetApplicationIcon();

}  // namespace lorvanta

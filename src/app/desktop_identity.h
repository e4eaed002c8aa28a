#pragma once
// How the desktop knows the window program: its version, its desktop entry and its icon.
//
//   TApplication App(argc, argv, Locale);
//   SetDesktopIdentity();   // version 1.0.0.0, entry io.github.lorvanta.Lorvanta.desktop

namespace lorvanta {

// Sets the application's version, ties its windows to the desktop entry named by the
// application id (Wayland's app id, the taskbar's grouping) and gives every window,
// message boxes included, the application icon: the icon theme's icon of that id where
// the theme has one (an installed program), else the one built into the executable, so
// that a copied or unpacked program shows it too. Needs the application object.
void SetDesktopIdentity();

}  // namespace lorvanta

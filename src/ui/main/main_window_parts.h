#pragma once
// Everything that plugs into the main window: the person card in its tabs
// and the windows behind the menu commands. The program and the window
// tests attach the same parts, so that the tests see the program's window.
class TDataBox;
class TMainForm;
class TPersonCardView;

// Returns the card, which the window owns.
TPersonCardView* AttachWindowParts(TMainForm& main, TDataBox& box);

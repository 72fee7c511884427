#pragma once

// The road back after a lost database server. The operator is told once (platform/ServerLoss.h);
// the home screen then shows, with its message line, the button "Rouvrir le dossier". The
// windows stay open as they were, and none is shown meanwhile: each would ask the lost server
// for its data. Once the server answers again, the button opens the folder again for the same
// user and brings back the window the operator worked in, which reads its data again.

class QWidget;
class TqoTabsheet;

// After the message of a lost server: the home screen and its button.
void ShowHomeAfterServerLoss();
// True when the window of Sheet is not to be shown now (a lost server's folder waits to be
// opened again): the home screen is shown instead, and the window is the one brought back.
bool WindowWaitsForFolder(TqoTabsheet *Sheet);
// True when no window is to be opened now (a lost server's folder waits to be opened again):
// the home screen is shown, and the first window asked for after the loss says why.
bool WindowRefusedAfterLoss();
// The button's work: the folder opened again, the window brought back; a server still silent is
// told as the opening of a folder tells it.
void ReopenFolderAfterLoss();
// The home screen's button (hidden until a server is lost).
constexpr const char *ReopenFolderButton = "ReopenFolder";

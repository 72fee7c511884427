#pragma once

// The questions of the data module's saves, asked by the windows' dialogs (IPostingAnswers).
void InstallPostingAnswers();

#pragma once

// Makes the component library's record navigator (TqoDataLink) drivable by the main
// window's navigator bar, and points the controls' hooks at the core's routines (the "/"
// filter of the search and lookup edits, the focus move of the arrow-key convention).
// Called once at start-up, before the first form opens.
void InstallDataLinkAdapter();

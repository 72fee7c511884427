#pragma once

// Registers the forms and services of every business library, as the program does at start.
void registerAllModules();

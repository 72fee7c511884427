#pragma once

// Registers the company options form (TOptionsF), the company identity form (TEntrepriseF)
// and the SQL editor (TFEditors, and the service "TFEditors.Edit" (file name, list of
// view-script folders) that the custom-reports window calls). Called once by the main routine.
void registerOptionsForms();

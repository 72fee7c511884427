#pragma once

// Registers this library's forms and services with core at start-up.
void registerSalesModule();

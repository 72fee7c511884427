#pragma once

// The third-party windows the ribbon and the home screen open.
void registerThirdPartiesFeature();

#pragma once

// The signed-in user's code: 0 nobody, 1 the administrator. Set by the sign-in, read by every
// rights question.
extern int UserCode;

// The in-house controls live beside this file, one unit per control.
namespace vorna_components_anchor
{
int anchor = 0;
}

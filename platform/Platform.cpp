// The platform layers live in the sub-folders beside this file.
namespace vorna_platform_anchor
{
int anchor = 0;
}

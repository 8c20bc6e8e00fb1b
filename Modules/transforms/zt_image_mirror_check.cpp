// Compile-time check that the imaging library's declarations mirrored in
// vframe_common.h agree with the library's own header, ZT_Image/zt_image.h:
// the same records field by field, the same constants and the same four
// function types. The header's names are renamed while it is read, so both
// sets can stand side by side; nothing here is emitted.
#include <cstddef>
#include <type_traits>

// The renames must be in force before the include and undone before vframe_common.h is read: a
// macro left defined would rename the mirror's declarations too, and the two sets would collide. A
// name added here also needs its #undef and its check below.
#define IppiSize zt_header_IppiSize
#define IppiRect zt_header_IppiRect
#define zt_ippiResize_8u_C1R zt_header_Resize
#define zt_ippiResizeCenter_8u_C1R zt_header_ResizeCenter
#define zt_ippiRotate_8u_C1R zt_header_Rotate
#define zt_ippiMirror_8u_C1R zt_header_Mirror
#define ZT_INTER_NN zt_header_INTER_NN
#define ZT_INTER_LINEAR zt_header_INTER_LINEAR
#define ZT_INTER_CUBIC zt_header_INTER_CUBIC
#define ZT_INTER_SUPER zt_header_INTER_SUPER
#define ZT_AXS_HORIZONTAL zt_header_AXS_HORIZONTAL
#define ZT_AXS_VERTICAL zt_header_AXS_VERTICAL
#define ZT_AXS_BOTH zt_header_AXS_BOTH
#define ztStsNoErr zt_header_StsNoErr
#define ztStsNullPtrErr zt_header_StsNullPtrErr
#define ztStsNoMemErr zt_header_StsNoMemErr
#define ztStsSizeErr zt_header_StsSizeErr
#define ztStsStepErr zt_header_StsStepErr
#define ztStsResizeFactorErr zt_header_StsResizeFactorErr
#define ztStsInterpolationErr zt_header_StsInterpolationErr
#define ztStsMirrorFlipErr zt_header_StsMirrorFlipErr
#define ztStsWrongIntersectROI zt_header_StsWrongIntersectROI
#include "../../ZT_Image/zt_image.h"
#undef IppiSize
#undef IppiRect
#undef zt_ippiResize_8u_C1R
#undef zt_ippiResizeCenter_8u_C1R
#undef zt_ippiRotate_8u_C1R
#undef zt_ippiMirror_8u_C1R
#undef ZT_INTER_NN
#undef ZT_INTER_LINEAR
#undef ZT_INTER_CUBIC
#undef ZT_INTER_SUPER
#undef ZT_AXS_HORIZONTAL
#undef ZT_AXS_VERTICAL
#undef ZT_AXS_BOTH
#undef ztStsNoErr
#undef ztStsNullPtrErr
#undef ztStsNoMemErr
#undef ztStsSizeErr
#undef ztStsStepErr
#undef ztStsResizeFactorErr
#undef ztStsInterpolationErr
#undef ztStsMirrorFlipErr
#undef ztStsWrongIntersectROI

#include "vframe_common.h"

namespace {

// The mirror's type for a type of the header: the records map to the
// mirror's records, function pointers parameter by parameter.
template <class T>
struct Mirrored {
    using type = T;
};
// Without this mapping the primary template would hand back the header's own record, and two
// separate structs are distinct types however alike their fields, so a function taking one could
// not match its mirror.
template <>
struct Mirrored<zt_header_IppiSize> {
    using type = IppiSize;
};
template <>
struct Mirrored<zt_header_IppiRect> {
    using type = IppiRect;
};
// Peels one pointer level and maps what lies beneath: const zt_header_IppiRect* goes through the
// const form to the record form and comes back as const IppiRect*. A function pointer fits this
// form as well, but the R (*)(A...) form is more specialized and wins.
template <class T>
struct Mirrored<T*> {
    using type = typename Mirrored<T>::type*;
};
template <class T>
struct Mirrored<const T> {
    using type = const typename Mirrored<T>::type;
};
template <class R, class... A>
struct Mirrored<R (*)(A...)> {
    using type = typename Mirrored<R>::type (*)(typename Mirrored<A>::type...);
};

// The offset catches a field that moved, the type one that stayed in place but changed, say from
// int to unsigned; a field renamed on one side does not compile at all.
#define VFRAME_SAME_FIELD(header, mirror, field)                                             \
    static_assert(offsetof(header, field) == offsetof(mirror, field) &&                      \
                      std::is_same<decltype(header::field), decltype(mirror::field)>::value, \
                  #mirror "::" #field " differs from zt_image.h")

// Needed beside the field checks: a field appended to one record leaves the offsets of the others
// as they were.
static_assert(sizeof(zt_header_IppiSize) == sizeof(IppiSize), "IppiSize differs from zt_image.h");
VFRAME_SAME_FIELD(zt_header_IppiSize, IppiSize, width);
VFRAME_SAME_FIELD(zt_header_IppiSize, IppiSize, height);
static_assert(sizeof(zt_header_IppiRect) == sizeof(IppiRect), "IppiRect differs from zt_image.h");
VFRAME_SAME_FIELD(zt_header_IppiRect, IppiRect, x);
VFRAME_SAME_FIELD(zt_header_IppiRect, IppiRect, y);
VFRAME_SAME_FIELD(zt_header_IppiRect, IppiRect, width);
VFRAME_SAME_FIELD(zt_header_IppiRect, IppiRect, height);
#undef VFRAME_SAME_FIELD

// Only the header's side is mapped. The & yields a function pointer, which the specializations
// take apart; a bare function type would fall to the primary template unmapped. Operands of
// decltype are not evaluated, so this calls for no definition of either function.
#define VFRAME_SAME_FUNCTION(header, mirror)                                                 \
    static_assert(std::is_same<Mirrored<decltype(&header)>::type, decltype(&mirror)>::value, \
                  #mirror " differs from zt_image.h")
VFRAME_SAME_FUNCTION(zt_header_Resize, zt_ippiResize_8u_C1R);
VFRAME_SAME_FUNCTION(zt_header_ResizeCenter, zt_ippiResizeCenter_8u_C1R);
VFRAME_SAME_FUNCTION(zt_header_Rotate, zt_ippiRotate_8u_C1R);
VFRAME_SAME_FUNCTION(zt_header_Mirror, zt_ippiMirror_8u_C1R);
#undef VFRAME_SAME_FUNCTION

// The casts compare by number, so constants of two different enum types can stand on either side.
#define VFRAME_SAME_VALUE(header, mirror)                               \
    static_assert(static_cast<int>(header) == static_cast<int>(mirror), \
                  #mirror " differs from zt_image.h")
// A renumbered constant would leave the function types unchanged and pass the checks above, hence
// the comparison by value.
VFRAME_SAME_VALUE(zt_header_INTER_NN, ZT_INTER_NN);
VFRAME_SAME_VALUE(zt_header_INTER_LINEAR, ZT_INTER_LINEAR);
VFRAME_SAME_VALUE(zt_header_INTER_CUBIC, ZT_INTER_CUBIC);
VFRAME_SAME_VALUE(zt_header_INTER_SUPER, ZT_INTER_SUPER);
VFRAME_SAME_VALUE(zt_header_AXS_HORIZONTAL, ZT_AXS_HORIZONTAL);
VFRAME_SAME_VALUE(zt_header_AXS_VERTICAL, ZT_AXS_VERTICAL);
VFRAME_SAME_VALUE(zt_header_AXS_BOTH, ZT_AXS_BOTH);
VFRAME_SAME_VALUE(zt_header_StsNoErr, ztStsNoErr);
VFRAME_SAME_VALUE(zt_header_StsNullPtrErr, ztStsNullPtrErr);
VFRAME_SAME_VALUE(zt_header_StsNoMemErr, ztStsNoMemErr);
VFRAME_SAME_VALUE(zt_header_StsSizeErr, ztStsSizeErr);
VFRAME_SAME_VALUE(zt_header_StsStepErr, ztStsStepErr);
VFRAME_SAME_VALUE(zt_header_StsResizeFactorErr, ztStsResizeFactorErr);
VFRAME_SAME_VALUE(zt_header_StsInterpolationErr, ztStsInterpolationErr);
VFRAME_SAME_VALUE(zt_header_StsMirrorFlipErr, ztStsMirrorFlipErr);
VFRAME_SAME_VALUE(zt_header_StsWrongIntersectROI, ztStsWrongIntersectROI);
#undef VFRAME_SAME_VALUE

}  // namespace

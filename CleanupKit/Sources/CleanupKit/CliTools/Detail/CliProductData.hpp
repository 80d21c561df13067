// The product-data guard of the command-line tool removal: what is, lies in or holds the
// product's own folders never moves, judged one whole path component at a time.
#pragma once

#include <string_view>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane::Detail {

// `name` names the product: its folder "Corvane", its identifier "zir.oruziru.rod" or a name
// extending it ("zir.oruziru.rod.plist"), or a "com.corvane." name; in any letter case.
[[nodiscard]] bool namesProduct(std::string_view name);

// `path` (absolute and standardised) is the product's data: a component below a "Library"
// folder (any letter case) names the product, or the path is, lies in or holds one of the
// product's XDG folders ("Corvane" and "zir.oruziru.rod" in the data, config and cache folders,
// as configured or resolved).
[[nodiscard]] bool isProductData(std::string_view path, const PlatformContext& context);

}  // namespace corvane::Detail

// SPDX-License-Identifier: MIT
// The table of zor protect's options: every row holds what its kind of value needs.
#include <gtest/gtest.h>

#include "page_options.h"

namespace {

using zor::cli::TOptionValue;
using zor::cli::TPageOption;

TEST(PageOptionsTest, EveryRowHoldsWhatItsValueNeeds) {
    for (const TPageOption& option : zor::cli::PageOptions()) {
        EXPECT_TRUE(zor::cli::RowIsComplete(option)) << option.Names;
    }
}

TEST(PageOptionsTest, ARowWithoutItsSettingOrTypeNameIsIncomplete) {
    const TPageOption flagWithoutSetting{.Names = "--nothing", .Value = TOptionValue::Flag};
    const TPageOption textWithoutTypeName{.Names = "--nothing", .Value = TOptionValue::Text};
    EXPECT_FALSE(zor::cli::RowIsComplete(flagWithoutSetting));
    EXPECT_FALSE(zor::cli::RowIsComplete(textWithoutTypeName));
}

}  // namespace

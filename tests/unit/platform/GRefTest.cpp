#include <gio/gio.h>
#include <gtest/gtest.h>

#include "GRef.h"

namespace tvl {
namespace {

TEST(GRef, EachHandleHoldsOneReferenceUntilItGoes) {
  GObject* raw = G_OBJECT(g_simple_action_new("a", nullptr));
  bool finalized = false;
  g_object_weak_ref(
      raw, [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &finalized);
  {
    auto first = GRef<GObject>::adopt(raw);
    auto second = first;
    auto third = GRef<GObject>::retain(raw);
    first.reset();
    second = std::move(third);
    EXPECT_FALSE(finalized);
    EXPECT_EQ(raw->ref_count, 1u);  // only `second` holds it now
  }
  EXPECT_TRUE(finalized);
}

TEST(GRef, SinksAFloatingReferenceItAdopts) {
  // A leak here is what the leak checker of the sanitizer build reports.
  auto variant = GRef<GVariant>::adopt(g_variant_new_int32(7));
  EXPECT_FALSE(g_variant_is_floating(variant.get()));
  auto copy = variant;
  EXPECT_EQ(g_variant_get_int32(copy.get()), 7);
}

}  // namespace
}  // namespace tvl

#pragma once

// Class names under which old documents stored their reals.

#include <vexadil/values/Real.h>

#include <Ylm/Meta.h>

YLM_DECLARE_ALIAS(KZxDimensionValue, KZxReal);
YLM_DECLARE_ALIAS(KZxDistanceValue, KZxDimensionValue);
YLM_DECLARE_ALIAS(KZxAngleValue, KZxDimensionValue);

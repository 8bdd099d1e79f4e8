// What a view draws. Every database object (entities, block records,
// layouts) is a drawable; the view tells them apart by their class
// descriptor (isA()) and draws each kind through the entity draw table.
#pragma once
#include "RxObject.h"

using OdGiDrawable = OdRxObject;
using OdGiDrawablePtr = OdSmartPtr<OdGiDrawable>;

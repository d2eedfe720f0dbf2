// Every routine of the outline record in one include.
#pragma once

#include "model/nbezier.h"
#include "model/nodedraw.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_knife.h"
#include "model/nodesunit_record.h"
#include "model/nodesunit_select.h"
#include "model/nodesunit_shapes.h"
#include "model/nodesunit_transform.h"

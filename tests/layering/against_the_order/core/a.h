#pragma once
#include "viewer/b.h"

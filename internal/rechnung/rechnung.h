#pragma once
// Everything of the invoice core in one include.
#include "internal/rechnung/daten.h"
#include "internal/rechnung/hilfe.h"
#include "internal/rechnung/kennungen.h"
#include "internal/rechnung/pruefung.h"

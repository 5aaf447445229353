#pragma once
// What the items ask of the currency conversion manager beyond the key of the
// calculation currency: conversion of an amount into the calculation
// currency (KAW) and the default key of the contract currency (VTW). The host
// and tests set the rates and the key; the defaults convert 1:1 and name no
// contract currency.

#include "support/ZRNumber.h"
#include "support/ZRString.h"

namespace korvel::currency {

// An amount in the currency `key` in the calculation currency. An empty amount
// stays empty; the calculation currency itself, an empty key and a key without
// a rate convert 1:1.
ZRNumber ConvertToKAW(const ZRNumber& value, const ZRString& key);
// Units of the calculation currency for one unit of `key` (positive).
void SetRateToKAW(const ZRString& key, double unitsOfKaw);
void ClearRatesToKAW();

// The default contract-currency key (GetBOKeyVTW of the manager).
ZRString GetBOKeyVTW();
void SetBOKeyVTW(const ZRString& key);

// A number that moves with every change of the currencies, rates or
// decimals of any conversion manager (never twice the same). A caller that
// keeps rates may use them while it stays the same.
unsigned long ChangeStamp();

}  // namespace korvel::currency

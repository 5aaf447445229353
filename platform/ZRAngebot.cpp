/*
 * Registers the offer class, a direct child of ZRBO, for dynamic creation.
 */
#include "platform/ZRAngebot.h"

ZR_IMPLEMENT_DYNCREATE(ZRAngebot, ZRBO, 60039)

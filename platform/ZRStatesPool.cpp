/*
 * Defines the one process-wide pool of unsigned char states.
 */
#include "platform/ZRStatesPool.h"

ZRStatesPool<unsigned char> theZRStateUCharPool;

/*
 * Spells MSVC's calling convention and unaliased-return marker for declarations; both vanish
 * elsewhere.
 */
#pragma once
#ifdef _MSC_VER
#define STANDIN_CDECL __cdecl
#define STANDIN_RESTRICT __declspec(restrict)
#else
#define STANDIN_CDECL
#define STANDIN_RESTRICT
#endif

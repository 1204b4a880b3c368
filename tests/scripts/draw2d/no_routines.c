/* no_routines.c
 * A shader library that exports none of the names the draw2d scripts ask it for, so their
 * registry entries have no routine. */
int draw2d_unrelated_symbol(void) { return 0; }

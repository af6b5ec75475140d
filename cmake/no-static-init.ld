/* Added to the module's link as an implicit script (it extends the default one). The
   module has no start-up code, so a static constructor would silently never run, nor
   would a static destructor (GCC lists those in .dtors on this target). Both lists
   must hold only their two end marks, -1 and 0, one pointer each. etext follows the
   destructor list directly. __zox_pointer_size comes from the link command. */
ASSERT(___DTOR_LIST__ - ___CTOR_LIST__ == 2 * __zox_pointer_size,
       "a static object needs a constructor; the module has no start-up code to run it")
ASSERT(etext - ___DTOR_LIST__ == 2 * __zox_pointer_size,
       "a static object needs a destructor; the module has no exit code to run it")

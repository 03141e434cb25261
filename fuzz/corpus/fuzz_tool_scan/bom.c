/* A lone call at file scope, its format the second argument. */
vel_emit(h, "{h:size}");

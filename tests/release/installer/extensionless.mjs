// The fomod package is an ES module whose own imports leave out ".js" ("./parse",
// "./definitions"), which Node resolves only for CommonJS: these get the file or the folder's
// index.js that a bundler would have found.
export async function resolve(specifier, context, next) {
  try {
    return await next(specifier, context);
  } catch (error) {
    const unresolved = error.code === 'ERR_MODULE_NOT_FOUND' || error.code === 'ERR_UNSUPPORTED_DIR_IMPORT';
    if (!unresolved || !specifier.startsWith('.')) throw error;
    for (const suffix of ['.js', '/index.js']) {
      try {
        return await next(specifier + suffix, context);
      } catch {
        // the next form
      }
    }
    throw error;
  }
}

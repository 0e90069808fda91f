// TEMPORARY placeholder, replaced by the option parser.
namespace zelvar {}

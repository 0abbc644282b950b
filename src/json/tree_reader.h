#pragma once

// The reading of one whole value into a tree, written once for both value
// types: the buffered Value (json/value.h), whose strings may borrow from
// the text, and the owning JsonValue (json/json_value.h). A tree type says
// how each part is made:
//   Value, Elements, Members            the types
//   null(), boolean(b), number(n)       scalars
//   read_string(reader, out)            a string at the reader, into out
//   add_member(members, reader, key)    a member with that key, its value
//                                       to be read next; returns the value
//   array(elements), object(members)    containers
// Malformed text fails with the reader's own error.

#include "json/reader.h"

#include <string_view>
#include <utility>

namespace json::detail {

template<typename Tree>
bool read_tree(Reader& reader, typename Tree::Value& out, Tree const& tree)
{
    switch (reader.peek()) {
    case Token::Null:
        out = tree.null();
        return reader.read_null();
    case Token::True:
    case Token::False: {
        bool b;
        if (!reader.read_bool(b))
            return false;
        out = tree.boolean(b);
        return true;
    }
    case Token::Number: {
        Number n;
        if (!reader.read_number(n))
            return false;
        out = tree.number(n);
        return true;
    }
    case Token::String:
        return tree.read_string(reader, out);
    case Token::Array: {
        if (!reader.begin_array())
            return false;
        typename Tree::Elements elements;
        for (;;) {
            Step step = reader.next_element();
            if (step == Step::End)
                break;
            if (step == Step::Failed)
                return false;
            elements.emplace_back();
            if (!read_tree(reader, elements.back(), tree))
                return false;
        }
        out = tree.array(std::move(elements));
        return true;
    }
    case Token::Object: {
        if (!reader.begin_object())
            return false;
        typename Tree::Members members;
        std::string_view key;
        for (;;) {
            Step step = reader.next_member(key);
            if (step == Step::End)
                break;
            if (step == Step::Failed)
                return false;
            // The key may sit in the reader's scratch buffer, which the value
            // read next reuses: the tree takes it first.
            if (!read_tree(reader, tree.add_member(members, reader, key), tree))
                return false;
        }
        out = tree.object(std::move(members));
        return true;
    }
    case Token::End:
    case Token::Other:
        break;
    }
    return reader.skip_value(); // words the failure
}

}

-- Package PKG_ENTIDADE: contact data of entities.

-- Telephone of an entity as "(ddd) number": of the given kind, or, when the kind is null, the main
-- telephone that is not a fax (a fax only when the entity has nothing else). Null when none.
CREATE FUNCTION pkg_entidade.telefone_entidade(p_id_entidade numeric, p_tipo text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN nullif(btrim(t.ddd), '') IS NULL THEN t.numero
              ELSE '(' || btrim(t.ddd) || ') ' || t.numero END
    FROM norva_ven.entidade_telefone t
   WHERE t.id_entidade = trunc(p_id_entidade)::bigint
     AND (p_tipo IS NULL OR t.tipo = p_tipo)
   ORDER BY (t.tipo = 'F'), t.principal DESC, t.id_entidade_telefone
   LIMIT 1
$$;

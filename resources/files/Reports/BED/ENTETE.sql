/* L'en-tête du bon de débours imprimé : le prestataire qui a avancé les frais, le client pour le compte duquel ils
   l'ont été, la facture qui les justifie et le mode de paiement */
SELECT H.CODE, H.NUMERO, H.EXERCICE, H.OPDATE, H.FACTURE, H.DATEFACTURE, H.NBC, H.DATEBC, H.INFOS, H.CHAUFFEUR, H.MATRICULE,
  F.RSOUNOM AS TIERS_NOM, COALESCE(NULLIF(TRIM(F.ADRESSE), ''), F.AD) AS TIERS_ADRESSE,
  TRIM(IIF(TRIM(COALESCE(F.NRC, '')) <> '', 'RC : ' || TRIM(F.NRC) || '   ', '') ||
    IIF(TRIM(COALESCE(F.MF, '')) <> '', 'MF : ' || TRIM(F.MF), '')) AS TIERS_IDS,
  C.RSOUNOM AS CLIENT_NOM, COALESCE(NULLIF(TRIM(C.ADRESSE), ''), C.AD) AS CLIENT_ADRESSE,
  TRIM(IIF(TRIM(COALESCE(C.NRC, '')) <> '', 'RC : ' || TRIM(C.NRC) || '   ', '') ||
    IIF(TRIM(COALESCE(C.MF, '')) <> '', 'MF : ' || TRIM(C.MF), '')) AS CLIENT_IDS,
  M.MPAIEMENT
FROM BED H
LEFT JOIN CLIENTS F ON (F.CODE = H.FOURNISSEUR)
LEFT JOIN CLIENTS C ON (C.CODE = H.CLIENT)
LEFT JOIN MP M ON (M.CODE = H.MP)
WHERE H.CODE = :CODE
